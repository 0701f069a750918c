{{%AUTOESCAPE context="HTML"}}
<h1>Bekräfta din e-mailadress</h1>
<p>Tryck på knappen för att bekräfta att adressen är din. Sedan räknas dina poäng i tävlingen.</p>
{{#ERRORS}}<div class="felruta" role="alert">
{{#FORM_ERROR}}<p class="fel" id="formular-fel">{{MESSAGE}}</p>{{/FORM_ERROR}}
{{#FIELD_ERRORS}}<p>Rätta det som är fel:</p>
<ul>{{#FIELD_ERROR}}<li><a href="#{{FIELD}}">{{MESSAGE}}</a></li>{{/FIELD_ERROR}}</ul>{{/FIELD_ERRORS}}
</div>{{/ERRORS}}
<form method="post" action="/confirm">
<input type="hidden" name="csrf" value="{{CSRF}}">
<input type="hidden" name="token" value="{{TOKEN}}">
<button type="submit">Bekräfta</button>
</form>
