{{%AUTOESCAPE context="HTML"}}
<nav class="arrangor" aria-label="Arrangör">
<a href="/admin">Översikt</a>
<a href="/admin/granska">Granska</a>
<a href="/admin/tavlingar">Tävlingar</a>
<a href="/admin/konton">Konton</a>
<a href="/admin/drift">Drift</a>
<a href="/admin/installningar">Inställningar</a>
<a href="/admin/logg">Logg</a>
<form method="post" action="/admin/logga-ut" class="utloggning">
<input type="hidden" name="csrf" value="{{CSRF}}">
<span>{{OPERATOR}}</span> <button type="submit">Logga ut</button>
</form>
</nav>
