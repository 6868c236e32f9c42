setvar a.b=1
setvar 2x=1
setvar name value
setvar "q=quoted"
setvar empty
unsetvar 2x
setvar
echo $name $q [$empty] $2x
setvar modchar=;
echo $name;r
setvar esc=\ # the backslash escapes from here on
echo \$name §$name
setvar one=1 \
two=2
echo [$one]
