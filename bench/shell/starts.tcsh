set i=0
while ($i < 1000)
  true
  @ i = $i + 1
end
echo $i $status
