echo 50%
setvar noglob
echo 50%
unsetvar noglob
setvar loop=§$loop
echo $loop
echo after loop
echo a | more
echo b > f.txt
echo c
exit 3
echo never
