{{%AUTOESCAPE context="HTML"}}
{{>MENU}}
<h1>Tävlingar</h1>
<table class="lista tavlingslista">
<thead><tr><th scope="col">Nr</th><th scope="col">Namn</th><th scope="col">Period</th><th scope="col" class="tal">Vinnare</th><th scope="col">Läge</th></tr></thead>
<tbody>
{{#COMPETITION}}<tr><td>{{ID}}</td><td><a href="/admin/tavling?id={{ID}}">{{NAME}}</a></td><td>{{PERIOD}}</td><td class="tal">{{WINNERS}}</td><td>{{STATE}}</td></tr>
{{/COMPETITION}}
</tbody>
</table>
<h2>Ny tävling</h2>
<form method="post" action="/admin/tavlingar/ny" novalidate>
<input type="hidden" name="csrf" value="{{CSRF}}">
<div class="falt">
<label for="name">Namn</label>
<input id="name" name="name" type="text" maxlength="80">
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
<button type="submit">Skapa tävlingen</button>
</form>
