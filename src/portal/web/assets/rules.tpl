{{%AUTOESCAPE context="HTML"}}
<h1>Tävlingsregler</h1>
<p>Du spelar Telvo Tankrusch! på din dator och när du känner dig redo skickar du din high-score med "Registrera high-score" under menyn "Koppla upp". Du fyller i ditt användarnamn (din e-mailadress) och ditt lösenord, som du valde när du anmälde dig. Spelet skickar sedan din high-score hit. För att kunna registrera en high-score måste du alltså först vara anmäld och ha bekräftat din e-mailadress.</p>
<p>Här på sajten kan du jämföra ditt resultat med dina vänners och utmana dem. Du får uppdatera ditt resultat så ofta du vill; i topplistan står ditt bästa resultat under tävlingsperioden. Varje tävling har tio vinnare.</p>
<p>Varje vinnare i topplistan får ange vem som tipsade om spelet, och den personen vinner också ett pris. Under "Koppla upp" i spelet finns "Utmana dina vänner", där du skickar spelet vidare med en utmaning.</p>
<p>Vinnarna utses när tävlingsperioden är slut. För att vara med i tävlingen måste du bo i Sverige och lämna riktiga uppgifter. Eventuell skatt på vinsten betalas av vinnaren.</p>
<p>Resultat som inte kommer från en officiell version av spelet, eller som inte är rimliga för speltiden, granskas innan de visas i topplistan.</p>
