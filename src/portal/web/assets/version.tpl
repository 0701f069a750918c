{{%AUTOESCAPE context="HTML"}}
<h1>Det finns en ny version av spelet</h1>
<p>Din version av Telvo Tankrusch! är äldre än den som tävlingen gäller. Hämta version {{VERSION}} för att registrera din high-score.</p>
{{#NOTES}}<div class="besked">
{{#NOTE}}<p>{{TEXT}}</p>
{{/NOTE}}
</div>{{/NOTES}}
<p><a class="knapp" href="{{DOWNLOAD_URL}}">Ladda ner den nya versionen</a></p>
