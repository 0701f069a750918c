{{%AUTOESCAPE context="HTML"}}
{{>MENU}}
<h1>{{EMAIL}}</h1>
<table class="lista">
<tbody>
<tr><th scope="row">Namn</th><td>{{NAME}}</td></tr>
<tr><th scope="row">Vän som tipsade</th><td>{{REFERRER}}</td></tr>
<tr><th scope="row">Skapat</th><td>{{CREATED}} UTC</td></tr>
<tr><th scope="row">Bekräftat</th><td>{{CONFIRMED}}</td></tr>
<tr><th scope="row">Roll</th><td>{{ROLE}}</td></tr>
<tr><th scope="row">Läge</th><td>{{#ENABLED}}aktivt{{/ENABLED}}{{#DISABLED}}avstängt{{/DISABLED}}</td></tr>
</tbody>
</table>
<div class="rad">
{{#ENABLED}}<form method="post" action="/admin/konto/stang-av"><input type="hidden" name="csrf" value="{{CSRF}}"><input type="hidden" name="id" value="{{ID}}"><button type="submit">Stäng av</button></form>{{/ENABLED}}
{{#DISABLED}}<form method="post" action="/admin/konto/aktivera"><input type="hidden" name="csrf" value="{{CSRF}}"><input type="hidden" name="id" value="{{ID}}"><button type="submit">Aktivera</button></form>{{/DISABLED}}
{{#UNCONFIRMED}}<form method="post" action="/admin/konto/bekraftelse"><input type="hidden" name="csrf" value="{{CSRF}}"><input type="hidden" name="id" value="{{ID}}"><button type="submit">Skicka bekräftelsen igen</button></form>{{/UNCONFIRMED}}
{{#RESETTABLE}}<form method="post" action="/admin/konto/losenord"><input type="hidden" name="csrf" value="{{CSRF}}"><input type="hidden" name="id" value="{{ID}}"><button type="submit">Skicka länk för nytt lösenord</button></form>{{/RESETTABLE}}
</div>
{{#REMOVABLE}}
<h2>Radera kontot</h2>
<form method="post" action="/admin/konto/radera" novalidate>
<input type="hidden" name="csrf" value="{{CSRF}}">
<input type="hidden" name="id" value="{{ID}}">
<p>Adressen, namnet, lösenordet, vännen och poängen raderas. Poäng bland en stängd tävlings vinnare står kvar som "Raderad spelare".</p>
<div class="falt kryss">
<input id="sure" name="sure" type="checkbox" value="ja">
<label for="sure">Ja, radera kontot för gott</label>
</div>
<button type="submit" class="nej">Radera kontot</button>
</form>
{{/REMOVABLE}}
