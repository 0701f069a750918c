{{%AUTOESCAPE context="HTML"}}
{{>MENU}}
<h1>{{HEADING}}</h1>
<div class="besked" role="status"><p>{{TEXT}}</p></div>
<p><a class="knapp" href="{{BACK}}">Tillbaka</a></p>
