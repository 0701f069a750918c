{{%AUTOESCAPE context="HTML"}}
{{>MENU}}
<h1>Konton</h1>
<form method="get" action="/admin/konton" class="rad">
<label for="q">Sök adress eller namn</label>
<input id="q" name="q" type="text" maxlength="64" value="{{QUERY}}">
<button type="submit">Sök</button>
</form>
<table class="lista konton">
<thead><tr><th scope="col">Nr</th><th scope="col">E-mail</th><th scope="col">Namn</th><th scope="col">Skapat</th><th scope="col">Läge</th></tr></thead>
<tbody>
{{#ACCOUNT}}<tr><td>{{ID}}</td><td><a href="/admin/konto?id={{ID}}">{{EMAIL}}</a></td><td>{{NAME}}</td><td>{{CREATED}}</td><td>{{STATE}}{{#OPERATOR}}, arrangör{{/OPERATOR}}</td></tr>
{{/ACCOUNT}}
</tbody>
</table>
{{#NONE}}<p>Inga konton hittades.</p>{{/NONE}}
{{#MORE_FOUND}}<p>{{MORE}} till hittades. Sök mer precist för att se dem.</p>{{/MORE_FOUND}}
