# Wraps the manual page, as groff renders it for a terminal, in a web page:
#   cmake -DTEXT=manual.txt -DPAGE=manual.html -P make_manual.cmake
file(READ ${TEXT} text)
string(REPLACE "&" "&amp;" text "${text}")
string(REPLACE "<" "&lt;" text "${text}")
string(REPLACE ">" "&gt;" text "${text}")
file(WRITE ${PAGE} "<!DOCTYPE html>
<html lang=\"en\">
<head>
<meta charset=\"utf-8\">
<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">
<meta name=\"color-scheme\" content=\"light dark\">
<title>avltree(1): the manual</title>
<style>
body { margin: 0 auto; max-width: 52rem; padding: 12px; font: 16px/1.45 system-ui, sans-serif; }
pre { font: 14px/1.35 ui-monospace, \"DejaVu Sans Mono\", monospace; overflow-x: auto; }
</style>
</head>
<body>
<p><a href=\"index.html\">Back to the program</a>. What is said of the console here holds in the page too, which
behaves as a console: a terminal's input and output, and an end of input when you press End input.</p>
<pre>
${text}</pre>
</body>
</html>
")
