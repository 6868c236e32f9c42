echo in inc $1
setvar fromsrc=yes
foreach x (1 2)
  echo never
end
echo inc end
