{{%AUTOESCAPE context="HTML"}}
<h1>Glömt lösenordet?</h1>
<p>Lösenordet stämde inte. Vi skickar ett mail med en länk där du kan välja ett nytt lösenord.</p>
{{#ERRORS}}<div class="felruta" role="alert">
{{#FORM_ERROR}}<p class="fel" id="formular-fel">{{MESSAGE}}</p>{{/FORM_ERROR}}
{{#FIELD_ERRORS}}<p>Rätta det som är fel:</p>
<ul>{{#FIELD_ERROR}}<li><a href="#{{FIELD}}">{{MESSAGE}}</a></li>{{/FIELD_ERROR}}</ul>{{/FIELD_ERRORS}}
</div>{{/ERRORS}}
<form method="post" action="/getpass.htm" novalidate>
<input type="hidden" name="csrf" value="{{CSRF}}">
<div class="falt">
<label for="email">E-mailadress</label>
<input id="email" name="email" type="text" inputmode="email" autocapitalize="off" spellcheck="false" maxlength="64" autocomplete="email" value="{{EMAIL}}"{{#EMAIL_ERROR}} aria-invalid="true" aria-describedby="email-fel"{{/EMAIL_ERROR}}>
{{#EMAIL_ERROR}}<p class="fel" id="email-fel">{{MESSAGE}}</p>{{/EMAIL_ERROR}}
</div>
<button type="submit">Skicka länken</button>
</form>
