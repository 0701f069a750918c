{{%AUTOESCAPE context="HTML"}}
<h1>Bekräfta din e-mailadress</h1>
<p>Tryck på knappen för att bekräfta att adressen är din. Sedan räknas dina poäng i tävlingen.</p>
{{#FORM_ERROR}}<p class="fel" id="formular-fel" role="alert">{{MESSAGE}}</p>{{/FORM_ERROR}}
<form method="post" action="/confirm">
<input type="hidden" name="csrf" value="{{CSRF}}">
<input type="hidden" name="token" value="{{TOKEN}}">
<button type="submit">Bekräfta</button>
</form>
