set cnt=0
set cnt2=0
foreach a (@LIST@)
  foreach b (@LIST@)
    set f=$b
    switch ($f:r)
    case d1:
      @ cnt = $cnt + 1
      breaksw
    case d2*:
      @ cnt2 = $cnt2 + 1
      breaksw
    default:
      breaksw
    endsw
  end
end
echo $cnt $cnt2
