echo keep > f.txt
if (0) echo a > f.txt
type f.txt
if (1) echo b > f.txt
type f.txt
echo c >> f.txt
type f.txt
sh -c "echo out; echo err 1>&2" >& both.txt
sort both.txt
sh -c "echo more; echo err2 1>&2" >>& both.txt
sort both.txt
sort < f.txt
sort < nosuch.txt
echo z | sort
echo b a | tr " " "\n" | sort | tr "\n" " "
echo
echo x > /nosuchdir/f.txt
if (0) echo p | sort
echo end
