echo "echo child has $# arguments, first $1" > child.sh
setvar args=x
setvar i=0
while ("$i < 130")
  setvar args=$args a$i
  @ i = $i + 1
end
trovsh child.sh $args
echo status $status
