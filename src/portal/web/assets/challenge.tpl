{{%AUTOESCAPE context="HTML"}}
<h1>Utmana dina vänner</h1>
<p>Skicka ett mail till en vän med din bästa poäng i tävlingen och en länk till spelet. Logga in med samma användarnamn och lösenord som i spelet.</p>
{{#ERRORS}}<div class="felruta" role="alert">
{{#FORM_ERROR}}<p class="fel" id="formular-fel">{{MESSAGE}}</p>{{/FORM_ERROR}}
{{#FIELD_ERRORS}}<p>Rätta det som är fel:</p>
<ul>{{#FIELD_ERROR}}<li><a href="#{{FIELD}}">{{MESSAGE}}</a></li>{{/FIELD_ERROR}}</ul>{{/FIELD_ERRORS}}
</div>{{/ERRORS}}
<form method="post" action="/index2.htm" novalidate>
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
<label for="friend">Din väns e-mailadress</label>
<input id="friend" name="friend" type="text" inputmode="email" autocapitalize="off" spellcheck="false" maxlength="64" value="{{FRIEND}}"{{#FRIEND_ERROR}} aria-invalid="true" aria-describedby="friend-fel"{{/FRIEND_ERROR}}>
{{#FRIEND_ERROR}}<p class="fel" id="friend-fel">{{MESSAGE}}</p>{{/FRIEND_ERROR}}
</div>
<button type="submit">Skicka utmaningen</button>
</form>
