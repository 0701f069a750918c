{{%AUTOESCAPE context="HTML"}}
{{>MENU}}
<h1>Arrangör</h1>
<ul class="tavlingar">
<li><a href="/admin/granska">Granska poäng</a>: flaggade och ej uppspelade poäng, med spelet.</li>
<li><a href="/admin/tavlingar">Tävlingar</a>: skapa, ändra, stäng och öppna igen.</li>
<li><a href="/admin/konton">Konton</a>: sök, stäng av, skicka mail, radera.</li>
<li><a href="/admin/drift">Drift</a>: utkorgen, köerna och databasen.</li>
<li><a href="/admin/installningar">Inställningar</a>: sajtens namn, sidfoten, reglerna och klubbens andra texter.</li>
<li><a href="/admin/logg">Logg</a>: vad arrangörerna har gjort.</li>
</ul>
