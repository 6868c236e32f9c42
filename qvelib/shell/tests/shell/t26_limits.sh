echo first
echo !2147483648
echo !-2147483648
echo !-2147483647
echo !99999999999999999999
echo after
@ wide = 4294967297
echo $wide
setvar big=4294967298
@ sum = $big + 0
echo $sum
setvar neg=-4294967295
@ back = $neg
echo $back
@ top = 2147483647 + 1
echo $top
shift 99999999999999999999
echo $argc
exit 4294967299
