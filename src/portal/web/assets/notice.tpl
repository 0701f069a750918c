{{%AUTOESCAPE context="HTML"}}
<h1>{{HEADING}}</h1>
<div class="besked" role="status">
{{#PARAGRAPH}}<p>{{TEXT}}</p>
{{/PARAGRAPH}}
</div>
{{#LINK}}<p><a class="knapp" href="{{HREF}}">{{TEXT}}</a></p>{{/LINK}}
