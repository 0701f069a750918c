{{%AUTOESCAPE context="HTML"}}
<h1>Välj ett nytt lösenord</h1>
{{#ERRORS}}<div class="felruta" role="alert">
{{#FORM_ERROR}}<p class="fel" id="formular-fel">{{MESSAGE}}</p>{{/FORM_ERROR}}
{{#FIELD_ERRORS}}<p>Rätta det som är fel:</p>
<ul>{{#FIELD_ERROR}}<li><a href="#{{FIELD}}">{{MESSAGE}}</a></li>{{/FIELD_ERROR}}</ul>{{/FIELD_ERRORS}}
</div>{{/ERRORS}}
<form method="post" action="/reset" novalidate>
<input type="hidden" name="csrf" value="{{CSRF}}">
<input type="hidden" name="token" value="{{TOKEN}}">
<div class="falt">
<label for="password">Nytt lösenord (8–16 tecken)</label>
<input id="password" name="password" type="password" maxlength="16" autocomplete="new-password"{{#PASSWORD_ERROR}} aria-invalid="true" aria-describedby="password-fel"{{/PASSWORD_ERROR}}>
{{#PASSWORD_ERROR}}<p class="fel" id="password-fel">{{MESSAGE}}</p>{{/PASSWORD_ERROR}}
</div>
<div class="falt">
<label for="password2">Lösenord igen</label>
<input id="password2" name="password2" type="password" maxlength="16" autocomplete="new-password"{{#PASSWORD2_ERROR}} aria-invalid="true" aria-describedby="password2-fel"{{/PASSWORD2_ERROR}}>
{{#PASSWORD2_ERROR}}<p class="fel" id="password2-fel">{{MESSAGE}}</p>{{/PASSWORD2_ERROR}}
</div>
<button type="submit">Spara lösenordet</button>
</form>
