{{%AUTOESCAPE context="HTML"}}
<h1>Tävlingsregler</h1>
{{RULES:none}}
