{{%AUTOESCAPE context="HTML"}}
<link rel="stylesheet" href="/spela/spela.css?v={{VERSION}}">
<h1>{{NAME}}: {{SCORE}} poäng</h1>
{{#PLAYER}}
<p>Spelet som gav poängen, uppspelat i webbläsaren från spelarens tangenttryckningar.</p>
<div id="tankrusch-game" class="spel">
<canvas id="tankrusch-canvas" width="400" height="300"></canvas>
</div>
<div id="tankrusch-watch" class="spelare" data-record="/spela/spelet.rec?score={{SCORE_ID}}" data-version="{{VERSION}}">
<button type="button" id="tankrusch-pause">Paus</button>
<button type="button" data-speed="1" class="vald">1×</button>
<button type="button" data-speed="2">2×</button>
<button type="button" data-speed="4">4×</button>
<input type="range" id="tankrusch-position" min="0" max="0" value="0" aria-label="Var i spelet">
<span id="tankrusch-time">0:00</span>
</div>
<p id="tankrusch-watch-failed" hidden>Spelet kan inte spelas upp här. <a href="/spelet?score={{SCORE_ID}}">Se videon</a> i stället.</p>
<script src="/spela/spela.js?v={{VERSION}}" data-version="{{VERSION}}"></script>
<script src="/spela/spela-spelet.js?v={{VERSION}}"></script>
<script src="/spela/tankrusch-watch.js?v={{VERSION}}"></script>
{{/PLAYER}}
<p><a href="/spelet.webm?score={{SCORE_ID}}">Ladda ner videon</a> · <a href="/">Till topplistan</a></p>
