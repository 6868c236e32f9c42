echo in sub $0 $1 $2 level $s
exit 4
