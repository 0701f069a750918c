{{%AUTOESCAPE context="HTML"}}
{{>MENU}}
<h1>Granska poäng</h1>
<p>Flaggade poäng väntar på ett beslut. Poäng som listas utan att spelet har spelats upp står sist.</p>
<table class="lista granska">
<thead><tr><th scope="col">Nr</th><th scope="col">Spelare</th><th scope="col" class="tal">Poäng</th><th scope="col">Skickad (UTC)</th><th scope="col">Läge</th><th scope="col">Skäl</th><th scope="col"></th></tr></thead>
<tbody>
{{#SCORE}}<tr><td>{{ID}}</td><td>{{NAME}}<br><span class="period">{{EMAIL}}</span></td><td class="tal">{{SCORE}}</td><td>{{SUBMITTED}}</td><td>{{STATE}}</td><td>{{REASONS}}</td><td><a href="/admin/granska/spel?score={{ID}}">Granska</a></td></tr>
{{/SCORE}}
</tbody>
</table>
{{#EMPTY}}<p>Inga poäng väntar på granskning.</p>{{/EMPTY}}
