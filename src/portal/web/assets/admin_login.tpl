{{%AUTOESCAPE context="HTML"}}
<h1>Arrangör</h1>
<p>Logga in med ditt konto för att granska poäng, sköta tävlingarna och kontona.</p>
{{#FORM_ERROR}}<p class="fel" id="formular-fel" role="alert">{{MESSAGE}}</p>{{/FORM_ERROR}}
<form method="post" action="/admin/logga-in" novalidate>
<input type="hidden" name="csrf" value="{{CSRF}}">
<div class="falt">
<label for="email">E-mailadress</label>
<input id="email" name="email" type="text" inputmode="email" autocapitalize="off" spellcheck="false" maxlength="64" autocomplete="username" value="{{EMAIL}}">
{{#EMAIL_ERROR}}<p class="fel" id="email-fel">{{MESSAGE}}</p>{{/EMAIL_ERROR}}
</div>
<div class="falt">
<label for="password">Lösenord</label>
<input id="password" name="password" type="password" maxlength="16" autocomplete="current-password">
{{#PASSWORD_ERROR}}<p class="fel" id="password-fel">{{MESSAGE}}</p>{{/PASSWORD_ERROR}}
</div>
<div class="falt">
<label for="code">Kod från din app (om du har en andra faktor)</label>
<input id="code" name="code" type="text" inputmode="numeric" maxlength="6" autocomplete="one-time-code">
{{#CODE_ERROR}}<p class="fel" id="code-fel">{{MESSAGE}}</p>{{/CODE_ERROR}}
</div>
<button type="submit">Logga in</button>
</form>
