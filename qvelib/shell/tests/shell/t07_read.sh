read answer
echo got $answer
read second
echo second=[$second]
read third
echo third=[$third]
