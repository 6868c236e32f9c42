setvar i=0
setvar sum=0
while ("$i < 4")
  @ sum = $sum + ${i}*2
  echo pass $i sum $sum
  @ i = $i + 1
end
echo after $i $sum
eval $sum - 12
echo status $status
@
