{{%AUTOESCAPE context="HTML"}}
{{>MENU}}
<h1>Poäng {{ID}}: {{SCORE}}</h1>
<p class="period">{{NAME}} ({{EMAIL}}) · skickad {{SUBMITTED}} UTC från {{ADDRESS}} · speltid {{PLAY_TIME}} s</p>
<p>Läge: <strong>{{STATE}}</strong>, {{REPLAY}}.</p>
{{#FLAGGED}}<p class="fel">Flaggad: {{REASONS}}</p>{{/FLAGGED}}
{{#REPLAY_FAILED}}<p class="fel">Uppspelningen: {{REPLAY_REASON}}</p>{{/REPLAY_FAILED}}
{{#VIDEO}}<video class="spelet" controls preload="metadata" src="/admin/granska/video.webm?score={{ID}}">Din webbläsare kan inte visa videon.</video>{{/VIDEO}}
{{#NO_RECORD}}<p>Spelet kom utan inspelning, eller inspelningen gick inte att läsa: det finns inget att se.</p>{{/NO_RECORD}}
{{#FIGURES}}
<table class="lista siffror">
<caption>Inspelningen</caption>
<thead><tr><th scope="col">Mått</th><th scope="col" class="tal">Det här spelet</th><th scope="col" class="tal">Typiskt i tävlingen</th></tr></thead>
<tbody>
{{#FIGURE}}<tr><td>{{NAME}}</td><td class="tal">{{VALUE}}</td><td class="tal">{{TYPICAL}}</td></tr>
{{/FIGURE}}
</tbody>
</table>
{{/FIGURES}}
{{#DECIDED}}<p class="besked">{{DECISION}} av {{BY}} {{AT}} UTC{{#REASON_GIVEN}}: {{REASON}}{{/REASON_GIVEN}}</p>{{/DECIDED}}
<form method="post" action="/admin/granska/beslut" novalidate>
<input type="hidden" name="csrf" value="{{CSRF}}">
<input type="hidden" name="score" value="{{ID}}">
<div class="falt">
<label for="reason">Skäl (spelaren ser det om poängen underkänns)</label>
<input id="reason" name="reason" type="text" maxlength="300">
</div>
<button type="submit" name="decision" value="approve">Godkänn</button>
<button type="submit" name="decision" value="reject" class="nej">Underkänn</button>
</form>
