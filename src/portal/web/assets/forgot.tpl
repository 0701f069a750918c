{{%AUTOESCAPE context="HTML"}}
<h1>Glömt lösenordet?</h1>
<p>Lösenordet stämde inte. Vi skickar ett mail med en länk där du kan välja ett nytt lösenord.</p>
{{#FORM_ERROR}}<p class="fel" id="formular-fel" role="alert">{{MESSAGE}}</p>{{/FORM_ERROR}}
<form method="post" action="/getpass.htm" novalidate>
<input type="hidden" name="csrf" value="{{CSRF}}">
<div class="falt">
<label for="email">E-mailadress</label>
<input id="email" name="email" type="text" inputmode="email" autocapitalize="off" spellcheck="false" maxlength="64" autocomplete="email" value="{{EMAIL}}">
{{#EMAIL_ERROR}}<p class="fel" id="email-fel">{{MESSAGE}}</p>{{/EMAIL_ERROR}}
</div>
<button type="submit">Skicka länken</button>
</form>
