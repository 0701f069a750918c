{{%AUTOESCAPE context="HTML"}}
<h1>Personuppgifter</h1>
<p>Portalen sparar bara det som tävlingen behöver, och bara så länge du har ditt konto.</p>
<table class="lista">
<thead><tr><th scope="col">Uppgift</th><th scope="col">Varför</th></tr></thead>
<tbody>
<tr><td>Din e-mailadress</td><td>Den är ditt användarnamn i spelet. Dit skickar vi bekräftelsen, länken för nytt lösenord och beskedet om du vinner.</td></tr>
<tr><td>Ditt lösenord, bara som ett hashvärde</td><td>För att bara du ska kunna registrera poäng i ditt namn. Lösenordet självt sparas aldrig.</td></tr>
<tr><td>Ditt namn</td><td>Det visas i topplistan vid dina poäng.</td></tr>
<tr><td>Vännen som tipsade dig, med vännens e-mailadress</td><td>Vinner du, vinner din vän också ett pris och får ett mail om det.</td></tr>
<tr><td>Dina poäng och spelen bakom dem</td><td>För topplistan, och för att kunna kontrollera att poängen är rimliga. Spelet skickar vad du tryckte på, ingenting annat från din dator.</td></tr>
<tr><td>Adresserna du har loggat in och skickat poäng från</td><td>För att stoppa den som gissar lösenord eller fuskar, och för att du själv aldrig ska stängas ute av någon annans gissningar.</td></tr>
<tr><td>Mailen vi har skickat till dig</td><td>Så att arrangören kan se att de har gått iväg.</td></tr>
</tbody>
</table>
<h2>Radera ditt konto</h2>
<p>Under <a href="/konto.htm">Mitt konto</a> kan du radera ditt konto. Då raderas din adress, ditt namn, ditt lösenord, vännen du angett, adresserna du loggat in från, mailen till dig och alla dina poäng med spelen bakom dem. Har du vunnit en tävling som redan är avgjord står din plats bland vinnarna kvar, men som "Raderad spelare" och utan något som pekar ut dig.</p>
<p>Arrangören kan också radera ditt konto om du ber om det.</p>
