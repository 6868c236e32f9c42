setvar history=3
setvar i=0
while ("$i < 2")
  echo one $i
  echo two
  echo three
  @ i = $i + 1
end
echo never
