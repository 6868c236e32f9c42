set trovtest=hello
echo $TROVTEST $trovtest
set "Quoted = "two words""
echo [$QUOTED]
set
set TROVTEST=
echo [$TROVTEST]
unset HOME
echo [$HOME] $status
set =x
echo status $status
unset NOSUCHVAR
echo status $status
