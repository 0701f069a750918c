{{%AUTOESCAPE context="HTML"}}
<h1>Välj ett nytt lösenord</h1>
{{#FORM_ERROR}}<p class="fel" id="formular-fel" role="alert">{{MESSAGE}}</p>{{/FORM_ERROR}}
<form method="post" action="/reset" novalidate>
<input type="hidden" name="csrf" value="{{CSRF}}">
<input type="hidden" name="token" value="{{TOKEN}}">
<div class="falt">
<label for="password">Nytt lösenord (8–16 tecken)</label>
<input id="password" name="password" type="password" maxlength="16" autocomplete="new-password">
{{#PASSWORD_ERROR}}<p class="fel" id="password-fel">{{MESSAGE}}</p>{{/PASSWORD_ERROR}}
</div>
<div class="falt">
<label for="password2">Lösenord igen</label>
<input id="password2" name="password2" type="password" maxlength="16" autocomplete="new-password">
{{#PASSWORD2_ERROR}}<p class="fel" id="password2-fel">{{MESSAGE}}</p>{{/PASSWORD2_ERROR}}
</div>
<button type="submit">Spara lösenordet</button>
</form>
