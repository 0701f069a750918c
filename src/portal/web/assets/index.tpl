{{%AUTOESCAPE context="HTML"}}
{{#COMPETITION}}
<h1>{{NAME}}</h1>
<p class="period">{{#RUNNING}}Pågår {{/RUNNING}}{{#ENDED}}Avslutad · {{/ENDED}}{{STARTS}} – {{ENDS}}</p>
{{#TO_BE_CHOSEN}}<p class="utses">Vinnarna utses när tävlingen är slut, efter den {{CHOSEN}}.</p>{{/TO_BE_CHOSEN}}
{{#BEING_CHOSEN}}<p class="utses">Tävlingen är slut. Vinnarna utses nu och visas här när de är klara.</p>{{/BEING_CHOSEN}}
{{#WINNERS}}
<table class="lista vinnare">
<caption>Vinnare</caption>
<thead><tr><th scope="col">Plats</th><th scope="col">Namn</th><th scope="col" class="tal">Poäng</th></tr></thead>
<tbody>
{{#WINNER}}<tr><td>{{RANK}}</td><td class="namn">{{NAME}}</td><td class="tal">{{SCORE}}</td></tr>
{{/WINNER}}
</tbody>
</table>
{{/WINNERS}}
{{/COMPETITION}}
{{#NO_COMPETITION}}
<h1>Telvo Tankrusch!</h1>
<p>Ingen tävling pågår just nu. Titta in igen snart!</p>
{{/NO_COMPETITION}}
{{#NEXT}}<p class="besked">Nästa tävling, {{NAME}}, börjar den {{STARTS}}.</p>{{/NEXT}}
{{#NONE_PLANNED}}<p class="besked">Ingen ny tävling är planerad ännu.</p>{{/NONE_PLANNED}}
{{#LIST}}
<table class="lista">
<caption>Topplista</caption>
<thead><tr><th scope="col">Plats</th><th scope="col">Namn</th><th scope="col" class="tal">Poäng</th><th scope="col">Datum</th><th scope="col">Spelet</th></tr></thead>
<tbody>
{{#ROW}}<tr><td>{{RANK}}</td><td class="namn">{{NAME}}</td><td class="tal">{{SCORE}}</td><td class="datum">{{DATE}}</td><td>{{#VERIFIED}}<span class="verifierad" title="Poängen är kontrollerad: portalen har spelat upp spelet igen">Verifierad</span>{{/VERIFIED}}{{#NOT_REPLAYED}}<span class="ej-uppspelad">Ej uppspelad</span>{{/NOT_REPLAYED}}{{#VIDEO}} <a href="/spelet?score={{SCORE_ID}}">Se spelet</a>{{/VIDEO}}</td></tr>
{{/ROW}}
</tbody>
</table>
{{#EMPTY}}<p>Inga poäng är registrerade ännu. Bli först!</p>{{/EMPTY}}
{{/LIST}}
{{#INVITATION}}<section class="ruta">
<h2>Vill du vara med?</h2>
{{JOIN:none}}
<p><a class="knapp" href="{{DOWNLOAD_URL}}">Ladda ner Telvo Tankrusch!</a> <a class="knapp" href="/spela">Spela i webbläsaren</a></p>
</section>{{/INVITATION}}
{{#OTHERS}}
<section>
<h2>Alla tävlingar</h2>
<ul class="tavlingar">
{{#OTHER}}<li><a href="/?competition={{ID}}">{{NAME}}</a> <span class="period">{{STARTS}} – {{ENDS}}</span></li>
{{/OTHER}}
</ul>
</section>
{{/OTHERS}}
