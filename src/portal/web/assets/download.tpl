{{%AUTOESCAPE context="HTML"}}
<h1>Ladda ner Telvo Tankrusch!</h1>
<p>Spelet är gratis. Ladda ner det, <a href="/reg3.htm">anmäl dig</a> och registrera din high-score under "Koppla upp" i spelet.</p>
<p><a class="knapp" href="/ladda-ner/{{NAME}}">Ladda ner {{NAME}}</a></p>
<table class="lista">
<tbody>
<tr><th scope="row">Storlek</th><td>{{SIZE}} MB</td></tr>
<tr><th scope="row">Upplagd</th><td>{{ADDED}}</td></tr>
<tr><th scope="row">SHA-256</th><td><code>{{SHA256}}</code></td></tr>
</tbody>
</table>
<p>Med kontrollsumman kan du se att filen är den som portalen lade upp: <code>sha256sum {{NAME}}</code> ska visa samma siffror.</p>
