{{%AUTOESCAPE context="HTML"}}
{{>MENU}}
<h1>Drift</h1>
<table class="lista drift">
<tbody>
<tr><th scope="row">Databasen</th><td>{{ENGINE}}, schema {{SCHEMA}}, {{DATABASE}}</td></tr>
<tr><th scope="row">Konton och poäng</th><td>{{ACCOUNTS}} konton, {{SCORES}} poäng</td></tr>
<tr><th scope="row">Lösenordskön (den här processen)</th><td>{{HASHES}}</td></tr>
<tr><th scope="row">Uppspelningar</th><td>{{REPLAYS_WAITING}} väntar, {{REPLAYS_RUNNING}} pågår</td></tr>
<tr><th scope="row">Mail</th><td>{{MAILS_WAITING}} skrivna väntar, varav {{MAILS_FAILED}} misslyckades senast; {{MAIL_REQUESTS}} ska skrivas</td></tr>
</tbody>
</table>
<table class="lista utkorg">
<caption>Utkorgen: mail som inte har gått iväg</caption>
<thead><tr><th scope="col">Skrivet (UTC)</th><th scope="col">Till</th><th scope="col">Ämne</th><th scope="col" class="tal">Försök</th><th scope="col">Läge</th></tr></thead>
<tbody>
{{#MAIL}}<tr><td>{{CREATED}}</td><td>{{RECIPIENT}}</td><td>{{SUBJECT}}</td><td class="tal">{{ATTEMPTS}}</td><td>{{FAILURE}}</td></tr>
{{/MAIL}}
</tbody>
</table>
{{#NO_MAILS}}<p>Utkorgen är tom.</p>{{/NO_MAILS}}
