{{%AUTOESCAPE context="HTML"}}
<!DOCTYPE html>
<html lang="sv">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>{{TITLE}} – {{SITE_NAME}}</title>
<meta name="description" content="{{DESCRIPTION}}">
<link rel="stylesheet" href="/style.css">
<link rel="icon" type="image/png" href="/favicon.ico">
</head>
<body>
<header class="topp">
<a class="logga" href="/">{{SITE_NAME}}</a>
<nav>
<a href="/">Topplista</a>
<a href="/regler.htm">Tävlingsregler</a>
<a href="/reg3.htm">Ny användare</a>
<a href="/index2.htm">Utmana dina vänner</a>
<a href="/konto.htm">Mitt konto</a>
<a href="{{DOWNLOAD_URL}}">Ladda ner spelet</a>
</nav>
</header>
<main>
{{CONTENT:none}}
</main>
<footer>{{FOOTER}} <a href="/personuppgifter.htm">Personuppgifter</a></footer>
</body>
</html>
