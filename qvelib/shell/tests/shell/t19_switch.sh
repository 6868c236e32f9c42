switch (b)
case a:
  echo a
case b:
  echo b
case c:
  echo c falls
  breaksw
case d:
  echo d
endsw
switch (z)
default:
  echo default first
case z:
  echo z after default
endsw
switch (q)
case a:
  echo not a
default:
  echo passed over
endsw
echo after q
switch (abc)
case a*:
  echo star
  breaksw
endsw
foreach k (1 2 3)
  switch ($k)
  case 2:
    echo continue at 2
    continue
  endsw
  echo body $k
end
switch (x)
echo stray
case x:
  echo x
endsw
