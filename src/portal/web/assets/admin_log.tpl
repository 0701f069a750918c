{{%AUTOESCAPE context="HTML"}}
{{>MENU}}
<h1>Logg</h1>
<p>Allt som arrangörerna har gjort här, det senaste först.</p>
<table class="lista logg">
<thead><tr><th scope="col">Tid (UTC)</th><th scope="col">Arrangör</th><th scope="col">Vad</th><th scope="col">Gäller</th><th scope="col">Uppgifter</th></tr></thead>
<tbody>
{{#ENTRY}}<tr><td>{{AT}}</td><td>{{ACTOR}}</td><td>{{ACTION}}</td><td>{{SUBJECT}}</td><td>{{DETAIL}}</td></tr>
{{/ENTRY}}
</tbody>
</table>
{{#EMPTY}}<p>Inget är gjort ännu.</p>{{/EMPTY}}
