{{%AUTOESCAPE context="HTML"}}
<h1>Okänt användarnamn</h1>
<p>Portalen känner inte till användarnamnet du skrev i spelet. Kontrollera att du skrev din e-mailadress rätt och försök igen.</p>
<h2>Är du ny?</h2>
<p><a class="knapp" href="/reg3.htm">Anmäl dig här</a></p>
<h2>Har du anmält dig men inte bekräftat din adress?</h2>
<p>Vi skickar bekräftelsemailet igen.</p>
{{#ERRORS}}<div class="felruta" role="alert">
{{#FORM_ERROR}}<p class="fel" id="formular-fel">{{MESSAGE}}</p>{{/FORM_ERROR}}
{{#FIELD_ERRORS}}<p>Rätta det som är fel:</p>
<ul>{{#FIELD_ERROR}}<li><a href="#{{FIELD}}">{{MESSAGE}}</a></li>{{/FIELD_ERROR}}</ul>{{/FIELD_ERRORS}}
</div>{{/ERRORS}}
<form method="post" action="/reg2.htm" novalidate>
<input type="hidden" name="csrf" value="{{CSRF}}">
<div class="falt">
<label for="email">E-mailadress</label>
<input id="email" name="email" type="text" inputmode="email" autocapitalize="off" spellcheck="false" maxlength="64" autocomplete="email" value="{{EMAIL}}"{{#EMAIL_ERROR}} aria-invalid="true" aria-describedby="email-fel"{{/EMAIL_ERROR}}>
{{#EMAIL_ERROR}}<p class="fel" id="email-fel">{{MESSAGE}}</p>{{/EMAIL_ERROR}}
</div>
<button type="submit">Skicka bekräftelsemailet igen</button>
</form>
