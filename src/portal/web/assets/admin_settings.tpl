{{%AUTOESCAPE context="HTML"}}
{{>MENU}}
<h1>Inställningar</h1>
<p>Klubbens egna texter. Tom ruta ger tillbaka den inbyggda texten. Texterna är vanlig text: en tom rad börjar ett nytt stycke, "- " i början av en rad gör en punktlista, **så här** blir fetstil och [ord](/sida) en länk.</p>
<form method="post" action="/admin/installningar" novalidate>
<input type="hidden" name="csrf" value="{{CSRF}}">
{{#TEXT}}
<div class="falt">
<label for="{{KEY}}">{{LABEL}}{{#OWN}} (egen text){{/OWN}}</label>
{{#LINE}}<input id="{{KEY}}" name="{{KEY}}" type="text" maxlength="200" value="{{VALUE}}">{{/LINE}}
{{#AREA}}<textarea id="{{KEY}}" name="{{KEY}}" rows="6">{{VALUE:pre_escape}}</textarea>{{/AREA}}
<details><summary>Inbyggd text</summary><p class="period inbyggd">{{BUILT_IN:pre_escape}}</p></details>
</div>
{{/TEXT}}
<button type="submit">Spara</button>
</form>
