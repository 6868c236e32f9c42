set i=0
set big=0
while ($i < 10000)
  @ i = $i + 1
  if ($i > 5000) @ big = $big + 1
end
echo $i $big
