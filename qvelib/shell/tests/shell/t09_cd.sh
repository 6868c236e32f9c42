pwd
echo $EXITDIR
cd sub
pwd
echo $p $P $n
cd nosuch
echo status $status
cd
pwd
cd /
pwd
cd "sub"
pwd
cd ..
pwd
