{{%AUTOESCAPE context="HTML"}}
<h1>Ny användare</h1>
<p>Anmäl dig till Brisko, så kan du registrera din high-score från spelet. Ditt användarnamn i spelet är din e-mailadress.</p>
{{#ERRORS}}<div class="felruta" role="alert">
{{#FORM_ERROR}}<p class="fel" id="formular-fel">{{MESSAGE}}</p>{{/FORM_ERROR}}
{{#FIELD_ERRORS}}<p>Rätta det som är fel:</p>
<ul>{{#FIELD_ERROR}}<li><a href="#{{FIELD}}">{{MESSAGE}}</a></li>{{/FIELD_ERROR}}</ul>{{/FIELD_ERRORS}}
</div>{{/ERRORS}}
<form method="post" action="/reg3.htm" novalidate>
<input type="hidden" name="csrf" value="{{CSRF}}">
<div class="falt">
<label for="email">E-mailadress</label>
<input id="email" name="email" type="text" inputmode="email" autocapitalize="off" spellcheck="false" maxlength="64" autocomplete="email" value="{{EMAIL}}"{{#EMAIL_ERROR}} aria-invalid="true" aria-describedby="email-fel"{{/EMAIL_ERROR}}>
{{#EMAIL_ERROR}}<p class="fel" id="email-fel">{{MESSAGE}}</p>{{/EMAIL_ERROR}}
</div>
<div class="falt">
<label for="password">Lösenord (8–16 tecken)</label>
<input id="password" name="password" type="password" maxlength="16" autocomplete="new-password"{{#PASSWORD_ERROR}} aria-invalid="true" aria-describedby="password-fel"{{/PASSWORD_ERROR}}>
{{#PASSWORD_ERROR}}<p class="fel" id="password-fel">{{MESSAGE}}</p>{{/PASSWORD_ERROR}}
</div>
<div class="falt">
<label for="password2">Lösenord igen</label>
<input id="password2" name="password2" type="password" maxlength="16" autocomplete="new-password"{{#PASSWORD2_ERROR}} aria-invalid="true" aria-describedby="password2-fel"{{/PASSWORD2_ERROR}}>
{{#PASSWORD2_ERROR}}<p class="fel" id="password2-fel">{{MESSAGE}}</p>{{/PASSWORD2_ERROR}}
</div>
<div class="falt">
<label for="name">Namn i topplistan</label>
<input id="name" name="name" type="text" maxlength="40" autocomplete="nickname" value="{{NAME}}"{{#NAME_ERROR}} aria-invalid="true" aria-describedby="name-fel"{{/NAME_ERROR}}>
{{#NAME_ERROR}}<p class="fel" id="name-fel">{{MESSAGE}}</p>{{/NAME_ERROR}}
</div>
<div class="falt">
<label for="referrer">Vän som tipsade dig om spelet: vännens e-mailadress (frivilligt)</label>
<input id="referrer" name="referrer" type="text" inputmode="email" autocapitalize="off" spellcheck="false" maxlength="64" value="{{REFERRER}}"{{#REFERRER_ERROR}} aria-invalid="true" aria-describedby="referrer-fel"{{/REFERRER_ERROR}}>
{{#REFERRER_ERROR}}<p class="fel" id="referrer-fel">{{MESSAGE}}</p>{{/REFERRER_ERROR}}
</div>
<div class="falt kryss">
<input id="rules" name="rules" type="checkbox" value="ja"{{#RULES_CHECKED}} checked{{/RULES_CHECKED}}{{#RULES_ERROR}} aria-invalid="true" aria-describedby="rules-fel"{{/RULES_ERROR}}>
<label for="rules">Jag har läst och godkänner <a href="/regler.htm">tävlingsreglerna</a></label>
{{#RULES_ERROR}}<p class="fel" id="rules-fel">{{MESSAGE}}</p>{{/RULES_ERROR}}
</div>
<button type="submit">Anmäl mig</button>
</form>
