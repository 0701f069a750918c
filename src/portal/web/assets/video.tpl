{{%AUTOESCAPE context="HTML"}}
<h1>{{NAME}}: {{SCORE}} poäng</h1>
<p>Spelet som gav poängen, uppspelat av portalen från spelarens tangenttryckningar. Videon visar spelets sista tre minuter, fram till slutpoängen; ett kortare spel visas helt.</p>
<p><a href="/spela/spelet?score={{SCORE_ID}}">Se spelet i webbläsaren</a></p>
<video class="spelet" controls preload="metadata" width="800" height="600"{{#POSTER}} poster="/spelet.png?score={{SCORE_ID}}"{{/POSTER}} src="/spelet.webm?score={{SCORE_ID}}">Din webbläsare kan inte visa videon. <a href="/spelet.webm?score={{SCORE_ID}}">Ladda ner den</a>.</video>
<p><a href="/">Till topplistan</a></p>
