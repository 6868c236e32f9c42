echo start
goto later
echo skipped
:  LATER
echo at later
goto missing
echo never
