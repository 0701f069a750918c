{{%AUTOESCAPE context="HTML"}}
{{>MENU}}
<h1>{{NAME}}</h1>
<p class="period">{{PERIOD}} · {{STATE}}</p>
<table class="lista vinnare">
<caption>{{WINNERS_HEADING}}</caption>
<thead><tr><th scope="col">Plats</th><th scope="col">Namn</th><th scope="col">E-mail</th><th scope="col" class="tal">Poäng</th><th scope="col">Vän</th></tr></thead>
<tbody>
{{#WINNER}}<tr><td>{{RANK}}</td><td>{{NAME}}</td><td>{{EMAIL}}</td><td class="tal">{{SCORE}}</td><td>{{REFERRER}}</td></tr>
{{/WINNER}}
</tbody>
</table>
{{#NO_WINNERS}}<p>Inga listade poäng ännu.</p>{{/NO_WINNERS}}
{{#RUNNING}}<p>Tävlingen pågår till {{ENDS}} UTC. Sedan kan du stänga den och fastställa vinnarna.</p>{{/RUNNING}}
{{#CLOSABLE}}
<form method="post" action="/admin/tavling/stang" novalidate>
<input type="hidden" name="csrf" value="{{CSRF}}">
<input type="hidden" name="id" value="{{ID}}">
<p>Tävlingen är slut. Stäng den för att fastställa vinnarna ovan; de och vännerna de har angett får ett mail var.</p>
<button type="submit">Stäng och fastställ vinnarna</button>
</form>
{{/CLOSABLE}}
{{#CLOSED}}
<h2>Öppna igen</h2>
<form method="post" action="/admin/tavling/oppna" novalidate>
<input type="hidden" name="csrf" value="{{CSRF}}">
<input type="hidden" name="id" value="{{ID}}">
<div class="falt">
<label for="reason">Varför vinnarna ska utses på nytt</label>
<input id="reason" name="reason" type="text" maxlength="300">
</div>
<button type="submit">Öppna igen</button>
</form>
{{/CLOSED}}
<h2>Ändra</h2>
{{#FIXED}}<p>Tävlingen är slut: perioden och antalet vinnare ligger fast. Namnet kan du ändra.</p>{{/FIXED}}
<form method="post" action="/admin/tavling/andra" novalidate>
<input type="hidden" name="csrf" value="{{CSRF}}">
<input type="hidden" name="id" value="{{ID}}">
<div class="falt">
<label for="name">Namn</label>
<input id="name" name="name" type="text" maxlength="80" value="{{NAME}}">
</div>
<div class="falt">
<label for="start">Börjar (UTC)</label>
<input id="start" name="start" type="datetime-local" value="{{START}}">
</div>
<div class="falt">
<label for="end">Slutar (UTC)</label>
<input id="end" name="end" type="datetime-local" value="{{END}}">
</div>
<div class="falt">
<label for="winners">Antal vinnare</label>
<input id="winners" name="winners" type="number" min="1" max="100" value="{{WINNERS}}">
</div>
<button type="submit">Spara</button>
</form>
