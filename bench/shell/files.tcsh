set cnt=0
set last=none
foreach pre (a0 a1 a2 a3 a4)
  foreach f ($pre*)
    @ cnt = $cnt + 1
    set last=$f
  end
end
echo $cnt $last
