{{%AUTOESCAPE context="HTML"}}
<link rel="stylesheet" href="/spela/spela.css?v={{VERSION}}">
<h1>Telvo Tankrusch!</h1>
{{#GAME}}
<div id="tankrusch-game" class="spel">
<div id="tankrusch-menu" class="spel-meny"></div>
<canvas id="tankrusch-canvas" width="400" height="300"></canvas>
<div id="tankrusch-touch" class="spel-peka" hidden>
<button type="button" data-key="37" aria-label="Vänster">◀</button>
<button type="button" data-key="32" aria-label="Skjut iväg bollen">●</button>
<button type="button" data-key="39" aria-label="Höger">▶</button>
</div>
</div>
<p class="spel-hjalp">Styr tanken med piltangenterna, skjut iväg bollen med mellanslag. F1 startar ett nytt spel.</p>
<script src="/spela/spela.js?v={{VERSION}}" data-version="{{VERSION}}"></script>
<script src="/spela/tankrusch-web.js?v={{VERSION}}"></script>
{{/GAME}}
{{#NO_GAME}}
<p>Den här portalen är byggd utan spelet för webbläsaren. <a href="{{DOWNLOAD_URL}}">Ladda ner spelet</a> i stället.</p>
{{/NO_GAME}}
