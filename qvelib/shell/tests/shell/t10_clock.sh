startclk
clock
startclk
startclk
clock
clock
clock
resetclk
clock
echo $t $d
