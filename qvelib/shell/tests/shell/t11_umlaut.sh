setvar a=Gráe
echo $a
echo Maá $a,r ™l
set GRUSS=Gráe
echo $GRUSS
