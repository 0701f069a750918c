{{%AUTOESCAPE context="HTML"}}
<h1>Mitt konto</h1>
<p>Här anger du vännen som tipsade dig om spelet, med vännens e-mailadress. Om du vinner får din vän också ett pris. Du kan ändra det tills tävlingen är slut. Logga in med samma användarnamn och lösenord som i spelet. Med "Visa mina resultat" ser du hur det står till med resultaten du har registrerat.</p>
{{#ERRORS}}<div class="felruta" role="alert">
{{#FORM_ERROR}}<p class="fel" id="formular-fel">{{MESSAGE}}</p>{{/FORM_ERROR}}
{{#FIELD_ERRORS}}<p>Rätta det som är fel:</p>
<ul>{{#FIELD_ERROR}}<li><a href="#{{FIELD}}">{{MESSAGE}}</a></li>{{/FIELD_ERROR}}</ul>{{/FIELD_ERRORS}}
</div>{{/ERRORS}}
<form method="post" action="/konto.htm" novalidate>
<input type="hidden" name="csrf" value="{{CSRF}}">
<div class="falt">
<label for="email">Din e-mailadress</label>
<input id="email" name="email" type="text" inputmode="email" autocapitalize="off" spellcheck="false" maxlength="64" autocomplete="email" value="{{EMAIL}}"{{#EMAIL_ERROR}} aria-invalid="true" aria-describedby="email-fel"{{/EMAIL_ERROR}}>
{{#EMAIL_ERROR}}<p class="fel" id="email-fel">{{MESSAGE}}</p>{{/EMAIL_ERROR}}
</div>
<div class="falt">
<label for="password">Ditt lösenord</label>
<input id="password" name="password" type="password" maxlength="16" autocomplete="current-password"{{#PASSWORD_ERROR}} aria-invalid="true" aria-describedby="password-fel"{{/PASSWORD_ERROR}}>
{{#PASSWORD_ERROR}}<p class="fel" id="password-fel">{{MESSAGE}}</p>{{/PASSWORD_ERROR}}
</div>
<div class="falt">
<label for="referrer">Vän som tipsade dig om spelet: vännens e-mailadress (tomt tar bort den)</label>
<input id="referrer" name="referrer" type="text" inputmode="email" autocapitalize="off" spellcheck="false" maxlength="64" value="{{REFERRER}}"{{#REFERRER_ERROR}} aria-invalid="true" aria-describedby="referrer-fel"{{/REFERRER_ERROR}}>
{{#REFERRER_ERROR}}<p class="fel" id="referrer-fel">{{MESSAGE}}</p>{{/REFERRER_ERROR}}
</div>
<button type="submit">Spara</button>
<button type="submit" name="visa" value="1">Visa mina resultat</button>
</form>
{{#SCORES}}
<h2 id="mina-resultat">Mina resultat</h2>
{{#NO_SCORES}}<p>Du har inte registrerat något resultat än.</p>{{/NO_SCORES}}
{{#TABLE}}<table>
<thead><tr><th>Poäng</th><th>Registrerat</th><th>Läge</th></tr></thead>
<tbody>
{{#SCORE}}<tr><td>{{POINTS}}</td><td>{{DATE}}</td><td>{{STATE}}</td></tr>
{{/SCORE}}</tbody>
</table>{{/TABLE}}
{{/SCORES}}
<h2>Radera ditt konto</h2>
<p>Din adress, ditt namn, ditt lösenord och dina poäng raderas för gott. Läs om vad portalen sparar under <a href="/personuppgifter.htm">Personuppgifter</a>.</p>
{{#LEAVE_ERROR}}<p class="fel" id="radera-fel" role="alert">{{MESSAGE}}</p>{{/LEAVE_ERROR}}
<form method="post" action="/konto/radera" novalidate>
<input type="hidden" name="csrf" value="{{CSRF}}">
<div class="falt">
<label for="leave-email">Din e-mailadress</label>
<input id="leave-email" name="email" type="text" inputmode="email" autocapitalize="off" spellcheck="false" maxlength="64" autocomplete="email">
</div>
<div class="falt">
<label for="leave-password">Ditt lösenord</label>
<input id="leave-password" name="password" type="password" maxlength="16" autocomplete="current-password">
</div>
<div class="falt kryss">
<input id="sure" name="sure" type="checkbox" value="ja">
<label for="sure">Ja, radera mitt konto för gott</label>
</div>
<button type="submit" class="nej">Radera mitt konto</button>
</form>
