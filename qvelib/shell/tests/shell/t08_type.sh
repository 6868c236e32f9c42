type a.txt
type -e a.txt
type missing.txt
echo status $status
type "a.txt" "" a.txt
type sub
echo status $status
