true
echo $status
false
echo $status
sh -c "exit 7"
echo $status
readme.txt
echo $status
nosuch
echo the next line runs
echo $status
sub.sh a b
echo $status
sub a
echo $status
printf "[%s]" "GrÅ·e aus" C:\dir
echo
